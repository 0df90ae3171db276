// A field for numbers: whole numbers (decimals 0) or decimals with a fixed
// count of decimals, optionally bounded. Like every FieldEdit it takes a value
// only when the operator finishes the field; a finished text that is empty, no
// number, out of the bounds or refused by the window's own check is reported in
// one message and the field shows its last value again.
#pragma once

#include <QValidator>

#include "core/state.h"
#include "widgets/fieldedit.h"

namespace korvo {

// Lets through what can become a number with the edit's decimals (digits, a
// sign, one point). The bounds are checked when the field is finished, so a
// value beyond them is refused with a message instead of losing a keystroke.
class NumValidator : public QValidator {
    Q_OBJECT
public:
    explicit NumValidator(QObject* parent = nullptr) : QValidator(parent) {}
    void setDecimals(int d) { decimals_ = d < 0 ? 0 : d; }
    int decimals() const { return decimals_; }
    State validate(QString& input, int& pos) const override;

private:
    int decimals_ = 0;
};

class NumEdit : public FieldEdit {
    Q_OBJECT
public:
    explicit NumEdit(QWidget* parent = nullptr);

    // 0 = whole numbers (the default); 1 or 2 for decimals.
    void setDecimals(int decimals);
    int decimals() const { return validator_->decimals(); }
    void setRange(double min, double max);
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    // Named in the refusal messages ("the UTC zone"); empty: "the value".
    void setFieldName(const QString& name) { name_ = name; }

    // A check of a finished value within the bounds, before it is taken:
    // empty to take it, else the reason the operator is told.
    using Check = std::function<std::string(ext value)>;
    void setCheck(Check check) { check_ = std::move(check); }

    // The value last taken (shown by setValue or finished by the operator);
    // text still being typed does not count.
    ext value() const { return value_; }
    int32_t intValue() const;
    // Shows and takes v with the edit's decimals. valueChanged only when notify is true.
    void setValue(ext v, bool notify = false);

signals:
    // A value the operator finished and that was taken (or setValue with notify).
    void valueChanged(double value);

protected:
    std::string refusal(QString& text) const override;
    void take(const QString& text) override;

private:
    QString format(ext v) const;

    NumValidator* validator_;
    double min_ = -1e15, max_ = 1e15;
    QString name_;
    Check check_;
    ext value_ = 0;
};

}  // namespace korvo
