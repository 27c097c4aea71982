#pragma once

// Moved down to the model layer, so the reader can wait for the event loop too.
#include "model/Delay.h"
