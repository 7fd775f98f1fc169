#include "textcapture/textclean.h"
