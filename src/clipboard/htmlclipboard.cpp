#include "clipboard/htmlclipboard.h"
