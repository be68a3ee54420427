// Prefix header for targets on Qt Widgets.
#pragma once
#include "cmake/pch/core_pch.h"
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
