#include "src/app/register.h"

void registerAppTypes() {}
