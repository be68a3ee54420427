#pragma once

#include "client/Client.h"

int Operator();
