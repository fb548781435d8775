#include "app/dashboard/Dashboard.h"

// The instrument sections are not built yet: each module's place on its page stays empty.

namespace vesk {

QWidget* Dashboard::audio()
{
    return new QWidget;
}

QWidget* Dashboard::power()
{
    return new QWidget;
}

QWidget* Dashboard::network()
{
    return new QWidget;
}

QWidget* Dashboard::storage()
{
    return new QWidget;
}

QWidget* Dashboard::music()
{
    return new QWidget;
}

QWidget* Dashboard::performance()
{
    return new QWidget;
}

} // namespace vesk
