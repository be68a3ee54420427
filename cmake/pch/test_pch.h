// Prefix header for test executables.
#pragma once
#include "cmake/pch/core_pch.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
