#pragma once

#include "high/High.h"

int Low();
