#include "linkcapture/exportactions.h"
