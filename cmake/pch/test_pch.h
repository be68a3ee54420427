// Prefix header for test executables.
#pragma once
#include <gtest/gtest.h>
#include "cmake/pch/core_pch.h"
