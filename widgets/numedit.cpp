/*
 * A numeric line edit: its validator accepts only plain decimal text with at most the allowed
 * decimals, and the value is kept within a range and checked before it is taken. setValue formats
 * the number, shows it through setTakenText and reads value_ back from shown_, so the stored value
 * is what the field displays at the current decimals. refusal gives the message for text that
 * cannot be taken, and take stores accepted text and emits valueChanged.
 */
#include "widgets/numedit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/emefigures.h"

namespace korvo {

QValidator::State NumValidator::validate(QString& input, int& pos) const {
    (void)pos;
    // The comma is replaced in the input itself, so the field shows a point.
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString s = input.trimmed();
    if (s.isEmpty()) return Intermediate;
    int i = 0;
    // One sign is allowed, and only as the first character.
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) ++i;
    int intDigits = 0, fracDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // Only ASCII digits count; other Unicode digits make the text invalid.
        if (c.isDigit() && c.unicode() < 128) {
            (point ? fracDigits : intDigits)++;
        } else if (c == QLatin1Char('.') && !point && decimals_ > 0) {
            point = true;
        } else {
            return Invalid;
        }
    }
    // With 2 decimals, typing "1.234" is refused at the third decimal.
    if (fracDigits > decimals_) return Invalid;
    if (intDigits > 15) return Invalid;  // more than a number the field can show
    if (intDigits + fracDigits == 0) return Intermediate;  // "-", "." and the like
    return Acceptable;
}

NumEdit::NumEdit(QWidget* parent) : FieldEdit(parent), validator_(new NumValidator(this)) {
    setValidator(validator_);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

QString NumEdit::format(ext v) const {
    const int d = decimals();
    // With 0 decimals the value is rounded half away from zero, so 2.5 shows "3" and -2.5 shows
    // "-3".
    return d == 0 ? QString::number(std::llround(double(v))) : QString::number(double(v), 'f', d);
}

void NumEdit::setDecimals(int decimals) {
    validator_->setDecimals(decimals);
    // Reformats at the new decimals, so 1.237 at 2 decimals shows 1.24 and the value becomes 1.24.
    setValue(value_);
}

void NumEdit::setRange(double min, double max) {
    min_ = min;
    max_ = max;
    // Clamps only when the value falls outside the new range, and without notifying.
    if (value_ < min || value_ > max) setValue(std::clamp<ext>(value_, min, max));
}

// Clamped rather than wrapped: a huge value never turns into a small valid one.
int32_t NumEdit::intValue() const {
    // Rounds before clamping, so 3e9 gives 2147483647.
    const double v = std::clamp<double>(std::round(double(value_)), std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max());
    return int32_t(v);
}

void NumEdit::setValue(ext v, bool notify) {
    // NaN and infinities are shown as 0.
    if (!std::isfinite(v)) v = 0;
    setTakenText(format(v));
    // Read back from the shown text, so value_ is the rounded figure on display, for example 1.24
    // rather than 1.237.
    value_ = shown_.toDouble();
    if (notify) emit valueChanged(double(value_));
}

std::string NumEdit::refusal(QString& text) const {
    const std::string what = name_.isEmpty() ? std::string("the value") : name_.toStdString();
    const QString s = text.trimmed();
    bool ok = false;
    const double v = s.toDouble(&ok);
    // The text the validator leaves as intermediate is reported as an empty field.
    if (s.isEmpty() || s == QLatin1String("-") || s == QLatin1String("+") || s == QLatin1String("."))
        return "An empty field is no value for " + what;
    if (!ok || !std::isfinite(v)) return "\"" + s.toStdString() + "\" is not a number for " + what;
    // The range is checked on the parsed value, before any extra check.
    if (v < min_ || v > max_)
        return PlainNumberText(v) + " is out of range: " + what + " must be " + PlainNumberText(min_) + " to " +
               PlainNumberText(max_);
    return check_ ? check_(ext(v)) : std::string();
}

// take reads the trimmed text and emits valueChanged.
void NumEdit::take(const QString& text) { setValue(text.trimmed().toDouble(), true); }

}  // namespace korvo
