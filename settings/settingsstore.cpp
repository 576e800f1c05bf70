#include "settings/settingsstore.h"
