#include "framework/signals/signals.h"
