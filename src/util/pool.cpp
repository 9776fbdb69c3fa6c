#include "util/pool.h"
