#pragma once
#include "engine/ui/Above.h"
