/*
 * Checks that a service tile built on a model shows the same value and detail as the model's own
 * reading of that module. The table pairs a module with a factory for its tile, so covering a
 * further tile takes one more row.
 */
#include "app/services/RemindersTile.h"

#include "tests/shell/model/ModelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace {

class ServiceTiles : public ModelFixture {};

} // namespace

TEST_F(ServiceTiles, EachTileShowsItsOwnModulesReading)
{
    VeskModel& m = make();
    struct Case {
        Module module;
        std::function<std::unique_ptr<ServiceReadingTile>()> make;
    };
    const Case cases[] = {
        {Module::reminders, [&] { return std::make_unique<RemindersTile>(m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.module).toStdString());
        const auto tile = c.make();
        tile->show();
        // The expected texts come from the model itself, so the test needs no literals.
        const InstrumentReading reading = m.reading(c.module, true);
        EXPECT_EQ(tile->module(), c.module);
        EXPECT_EQ(tile->value(), reading.value);
        EXPECT_EQ(tile->detail(), reading.detail);
        EXPECT_EQ(tile->objectName(), QStringLiteral("tile-content-") + rawText(c.module));
    }
}
