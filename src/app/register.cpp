/*
 * Delegates to each component's own registerType(), where its fields and methods are bound.
 */
#include "src/app/register.h"

#include "src/app/main_model.h"
#include "src/app/policy_scroll.h"

void registerAppTypes() {
    MainModel::registerType();
    PolicyScroll::registerType();
}
