#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Answers the modal windows that a blocking call opens, one step after the other. A step waits
// until the active modal widget is of its kind (and not the one the previous step acted on) and
// then acts on it from a queued call, so that its action may open further modal windows. Made
// before the blocking call; it polls, it never sleeps.
class ModalAnswerer : public QObject {
public:
    ModalAnswerer();

    template <typename Widget> ModalAnswerer& On(std::function<void(Widget*)> act)
    {
        steps_.push_back({ [](QWidget* modal) { return qobject_cast<Widget*>(modal) != nullptr; },
            [act = std::move(act)](QWidget* modal) { act(qobject_cast<Widget*>(modal)); } });
        return *this;
    }

    // Every step has acted.
    bool Done() const { return next_ == steps_.size(); }

private:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    void Poll();

    QTimer timer_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    QPointer<QWidget> lastActedOn_;
};
