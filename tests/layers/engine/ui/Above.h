#pragma once
#include "engine/core/Floor.h"
