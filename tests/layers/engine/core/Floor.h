#pragma once
// Reaches up: the check must name this include.
#include "engine/ui/Above.h"
