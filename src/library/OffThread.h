#pragma once

// Moved down to the model layer, so the reader can await work on its pools too.
#include "model/OffThread.h"
