// Everything a module needs to log: the log interface with the plain functions, and the scope tracer.
#pragma once

#include "client/core/log/FunctionTrace.h"
#include "client/core/log/LogOne.h"
