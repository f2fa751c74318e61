#include "menu/menu_navigation.h"
