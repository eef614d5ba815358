#pragma once

#include "control/harkdeck_dlg.h"
