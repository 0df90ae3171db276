// A line edit for numbers: whole numbers (decimals 0) or decimals with a fixed
// count of decimals, optionally bounded. The validator refuses keystrokes that
// would make a number outside the bounds or with too many decimals.
#pragma once

#include <QLineEdit>
#include <QValidator>

#include "core/state.h"

namespace korvo {

class NumValidator : public QValidator {
    Q_OBJECT
public:
    explicit NumValidator(QObject* parent = nullptr) : QValidator(parent) {}
    void setDecimals(int d) { decimals_ = d < 0 ? 0 : d; }
    int decimals() const { return decimals_; }
    void setRange(double min, double max) {
        min_ = min;
        max_ = max;
    }
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    State validate(QString& input, int& pos) const override;

private:
    int decimals_ = 0;
    double min_ = -1e15, max_ = 1e15;
};

class NumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumEdit(QWidget* parent = nullptr);

    // 0 = whole numbers (the default); 1 or 2 for decimals.
    void setDecimals(int decimals);
    int decimals() const { return validator_->decimals(); }
    void setRange(double min, double max);
    double minimum() const { return validator_->minimum(); }
    double maximum() const { return validator_->maximum(); }

    // The number shown; 0 while the text is empty or only a sign.
    ext value() const;
    int32_t intValue() const;
    // Shows v with the edit's decimals. valueChanged only when notify is true.
    void setValue(ext v, bool notify = false);

signals:
    // Each change the user makes (typing, pasting, deleting).
    void valueChanged(double value);

private:
    NumValidator* validator_;
};

}  // namespace korvo
