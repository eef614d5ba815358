#pragma once

#include "platform/qt/qt_window.h"
