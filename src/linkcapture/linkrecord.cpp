#include "linkcapture/linkrecord.h"
