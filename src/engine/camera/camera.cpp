#include "engine/camera/camera.h"
