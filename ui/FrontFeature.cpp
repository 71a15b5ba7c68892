#include "ui/FrontFeature.h"
