#include "shared/design/FittedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace vesk;

namespace {

const QString longTitle = QStringLiteral("Quarterly planning with the whole design team");

// A wrapped text in a row, the row in a column with more below: the layouts must give it the
// height its lines take at its width.
TEST(WrappedText, TakesTheHeightOfItsLinesInNestedLayouts)
{
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } cases[] = {
        {"secondary ink",
            [] {
                return new FittedLabel(longTitle, {13, QFont::Medium}, FittedLabel::Ink::secondary, 2);
            }},
        {"fitted label",
            [] {
                return new FittedLabel(longTitle, {13, QFont::Medium}, 2);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        QWidget* text = c.make();
        rowLayout->addWidget(text);
        layout->addWidget(row);
        layout->addStretch();
        column.resize(110, 300);
        column.show();

        ASSERT_EQ(text->width(), 110);
        const int wrapped = text->heightForWidth(text->width());
        // The title does wrap at this width, so one line's height would cut it.
        ASSERT_GT(wrapped, text->sizeHint().height() * 3 / 2);
        EXPECT_EQ(text->height(), wrapped);
    }
}

} // namespace
