#pragma once

#include "operator/app/Operator.h"

int Client();
