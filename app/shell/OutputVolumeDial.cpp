/*
 * Gives a sound dial its audio reading and a setter that holds the model weakly, or an empty
 * setter when the output is not adjustable.
 */
#include "app/shell/OutputVolumeDial.h"

#include "app/shell/VeskModel.h"

#include <QPointer>

namespace vesk::OutputVolumeDial {

InstrumentReading reading(const VeskModel& model)
{
    return model.reading(Module::audio, true);
}

Dial::Change change(VeskModel& model)
{
    if (!model.audio().adjustable)
        return {};
    return [model = QPointer<VeskModel>(&model)](double value) {
        if (model)
            model->setVolume(value);
    };
}

} // namespace vesk::OutputVolumeDial
