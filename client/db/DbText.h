// The database core's 8-bit code page: text columns, statement texts and bound text values hold
// GB18030 bytes. The conversions are the program's one GBK helper (client/core/GbkText.h); the names
// here are the database code's own for them.
#pragma once

#include "client/core/GbkText.h"

namespace DbText {

using GbkText::FromBytes;
using GbkText::ToByteArray;
using GbkText::ToBytes;

}  // namespace DbText
