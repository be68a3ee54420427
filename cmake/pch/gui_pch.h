// Prefix header for targets on Qt Widgets.
#pragma once
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
#include "cmake/pch/core_pch.h"
