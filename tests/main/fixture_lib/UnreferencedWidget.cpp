#include "FixtureRegistry.h"

// Nothing outside this file names UnreferencedWidget: only whole linking
// brings its registrar into a program.
namespace
{
class UnreferencedWidget : public FixtureWidget
{
public:
    const char* Kind() const override { return "unreferenced"; }
};
}

PW_REGISTER_CLASS(FixtureWidgetRegistry, FixtureWidget, UnreferencedWidget)
