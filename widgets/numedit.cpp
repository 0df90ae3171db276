#include "widgets/numedit.h"

#include <cmath>

namespace korvo {

QValidator::State NumValidator::validate(QString& input, int& pos) const {
    (void)pos;
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString s = input.trimmed();
    if (s.isEmpty()) return Intermediate;
    int i = 0;
    const bool negative = s[0] == QLatin1Char('-');
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        if (negative && min_ >= 0) return Invalid;
        ++i;
    }
    int intDigits = 0, fracDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            (point ? fracDigits : intDigits)++;
        } else if (c == QLatin1Char('.') && !point && decimals_ > 0) {
            point = true;
        } else {
            return Invalid;
        }
    }
    if (fracDigits > decimals_) return Invalid;
    if (intDigits + fracDigits == 0) return Intermediate;  // "-", "." and the like
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok) return Invalid;
    // More typing only moves away from zero, so past a bound on the same side it cannot come back.
    if ((v > max_ && v >= 0) || (v < min_ && v <= 0)) return Invalid;
    if (v > max_ || v < min_) return Intermediate;
    return point && fracDigits == 0 ? Intermediate : Acceptable;
}

NumEdit::NumEdit(QWidget* parent) : QLineEdit(parent), validator_(new NumValidator(this)) {
    setValidator(validator_);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textEdited, this, [this] { emit valueChanged(double(value())); });
}

void NumEdit::setDecimals(int decimals) {
    const ext v = value();
    validator_->setDecimals(decimals);
    setValue(v);
}

void NumEdit::setRange(double min, double max) {
    validator_->setRange(min, max);
    const ext v = value();
    if (v < min || v > max) setValue(std::clamp<ext>(v, min, max));
}

ext NumEdit::value() const {
    bool ok = false;
    const double v = text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? ext(v) : 0;
}

int32_t NumEdit::intValue() const { return int32_t(std::lround(double(value()))); }

void NumEdit::setValue(ext v, bool notify) {
    const int d = decimals();
    const QString t = d == 0 ? QString::number(std::llround(double(v))) : QString::number(double(v), 'f', d);
    if (t != text()) setText(t);
    if (notify) emit valueChanged(double(value()));
}

}  // namespace korvo
