/*
 * Builds the factory on first use, so registrars can reach it during static initialisation in
 * whatever order the files run.
 */
#include "FixtureRegistry.h"

Factory<FixtureWidget>& FixtureWidgetRegistry()
{
    static Factory<FixtureWidget> registry;
    return registry;
}
