// Prefix header for test executables.
#pragma once
#include "cmake/pch/core_pch.h"
#include <gtest/gtest.h>
