/*
 * Keeps one panel flags byte in step with three check boxes spread over three pages, whichever
 * page starts the exchange. Controls are found by object name on the main thread, the panel is
 * asked from the calling side, and check states and label colours go back through the device's
 * queue. A write reads the byte first and changes only its own bit.
 */
#include "SharedFlags.h"

#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "link/PanelPage.h"
#include "ui/AgreedRead.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

#include <array>

namespace SharedFlags {

namespace {

// Where a bit's box and status label live: a page code and two object names looked up with
// findChild.
struct Place
{
    int page;
    const char *box;
    const char *label;
};
// Indexed by bit.
constexpr std::array<Place, 3> kPlaces{{
    {PageCode::SystemEvents, "CheckBox1", "Label4"},
    {PageCode::Partitions, "CheckBox7", "Label11"},
    {PageCode::Loops, "KTSCheckBox", "Label3"},
}};

// Guarded pointers, so a control deleted after the lookup reads as null instead of dangling.
struct Control
{
    QPointer<QCheckBox> box;
    QPointer<QLabel> label;
};
using Controls = std::array<Control, 3>;

// Main thread only.
Controls findControls(TDevVelmar &dev)
{
    Controls out;
    for (int bit = 0; bit < 3; ++bit) {
        // A page that is not registered or not a widget leaves that bit's pair null, and every
        // caller skips null controls.
        auto *page = dynamic_cast<QWidget *>(dev.page(kPlaces[bit].page));
        if (!page)
            continue;
        out[bit].box = page->findChild<QCheckBox *>(QLatin1String(kPlaces[bit].box));
        out[bit].label = page->findChild<QLabel *>(QLatin1String(kPlaces[bit].label));
    }
    return out;
}

void colourLabels(TDevVelmar &dev, const Controls &controls, const QColor &colour)
{
    for (const Control &c : controls)
        if (c.label)
            dev.queue()->PostColor(c.label, colour);
}

} // namespace

// An index outside the three bits reads as unchecked, and setBox ignores it.
bool Boxes::box(int bit) const
{
    switch (bit) {
    case TamperBit:
        return tamperOff;
    case ArmBit:
        return armWithoutLink;
    case PanicBit:
        return panicLoop;
    }
    return false;
}

void Boxes::setBox(int bit, bool checked)
{
    switch (bit) {
    case TamperBit:
        tamperOff = checked;
        break;
    case ArmBit:
        armWithoutLink = checked;
        break;
    case PanicBit:
        panicLoop = checked;
        break;
    }
}

std::optional<int> parseByte(const QString &payload)
{
    // One or two hex digits and nothing else, so the value is 0..255; blanks or a sign fail.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,2}\\z"));
    if (!hex.match(payload).hasMatch())
        return std::nullopt;
    return payload.toInt(nullptr, 16);
}

Boxes boxesFromByte(int byte)
{
    // Bits 0 and 2 are inverted: byte 3 gives tamperOff false, armWithoutLink true and panicLoop
    // true, and byteFromBoxes turns that back into 1 + 2 + 0 = 3.
    Boxes b;
    b.tamperOff = !(byte & 1);
    b.armWithoutLink = byte & 2;
    b.panicLoop = !(byte & 4);
    return b;
}

int byteFromBoxes(const Boxes &boxes)
{
    return (boxes.tamperOff ? 0 : 1) + (boxes.armWithoutLink ? 2 : 0) + (boxes.panicLoop ? 0 : 4);
}

QString writeCommand(const Boxes &boxes)
{
    // Example: the boxes above give 3, sent as "+dt=03".
    return QStringLiteral("+dt=") +
           QStringLiteral("%1").arg(byteFromBoxes(boxes), 2, 16, QLatin1Char('0')).toUpper();
}

bool readFlags(PageKit::Run &run)
{
    TDevVelmar &dev = run.dev();
    Controls controls;
    // When the lookup cannot run on the main thread, nothing is asked and no label changes.
    if (!dev.runOnMain([&] { controls = findControls(dev); }))
        return false;
    // An answer the line garbled is asked again; none leaves the boxes as
    // they were, so a later write sends no flags the panel never gave.
    const auto byte = run.askDecoded(QStringLiteral("+dt"), {}, parseByte);
    if (!byte) {
        colourLabels(dev, controls, TDevVelmar::failColor());
        return false;
    }
    const Boxes boxes = boxesFromByte(*byte);
    // Checks are posted for every box found, so the other two pages follow the panel as well.
    for (int bit = 0; bit < 3; ++bit)
        if (controls[bit].box)
            dev.queue()->PostChecked(controls[bit].box, boxes.box(bit));
    colourLabels(dev, controls, TDevVelmar::okColor());
    return true;
}

PageKit::Step step(bool write, int ownBit, const PageKit::Gate &gate)
{
    return {[write, ownBit](PageKit::Run &run) {
                if (!(write ? writeFlags(run.dev(), ownBit) : readFlags(run)))
                    run.failed();
                return true;
            },
            0, gate};
}

bool writeFlags(TDevVelmar &dev, int ownBit)
{
    Controls controls;
    bool own = false;
    // The own box's state is sampled here, on the main thread, together with the lookup.
    const bool taken = dev.runOnMain([&] {
        controls = findControls(dev);
        const Control &c = controls[ownBit];
        own = c.box && c.box->isChecked();
    });
    if (!taken)
        return false;
    // Labels go to the plain text colour while the exchange runs, then okColor or failColor by its
    // result.
    colourLabels(dev, controls, TDevVelmar::windowTextColor());

    const std::optional<QString> agreed =
        AgreedRead::ask(dev, QStringLiteral("+dt"), [&dev]() -> AgreedRead::Asked {
            QString payload;
            if (!dev.RequestRetried(QStringLiteral("+dt"), payload))
                return {};
            if (!parseByte(payload))
                return {std::nullopt, true};
            return {payload, true};
        });
    // The agreed text is parsed again to get the number.
    const auto byte = agreed ? parseByte(*agreed) : std::nullopt;
    if (!byte) {
        colourLabels(dev, controls, TDevVelmar::failColor());
        return false;
    }
    Boxes boxes = boxesFromByte(*byte);
    // The other two boxes take the panel's values; the own bit is then overridden with the sampled
    // state.
    for (int bit = 0; bit < 3; ++bit)
        if (bit != ownBit && controls[bit].box)
            dev.queue()->PostChecked(controls[bit].box, boxes.box(bit));
    boxes.setBox(ownBit, own);

    // Example: panel byte 3 with the tamper box checked makes bit 0 clear, so "+dt=02" is sent.
    const bool written = dev.SendChecked(writeCommand(boxes));
    colourLabels(dev, controls, written ? TDevVelmar::okColor() : TDevVelmar::failColor());
    return written;
}

} // namespace SharedFlags
