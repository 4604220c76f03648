// The holder of a form of the session: the form is made (loaded) on first
// use, destroyed only when it is unloaded, and never by the exit handlers.
//
// A form holds a printing control, which takes itself out of the table of
// running documents when destroyed, and fonts and pictures of the Qt
// application object, which lives to the end of the process. Destroyed
// among the static objects at exit, after whatever was made after the form's
// holder (the table of documents, a cache of Qt), it would reach into freed
// memory. So a loaded form stays until the process ends, as the application
// does; an unload destroys it while everything it refers to is alive.
//
// The holder is one bare pointer: it is ready before any code runs and has
// nothing to destroy at exit, whatever the order of the static objects.
#pragma once

#include <type_traits>
#include <utility>

namespace qdx {

template <typename Form>
class SessionForm {
public:
    constexpr SessionForm() = default;
    SessionForm(const SessionForm&) = delete;
    SessionForm& operator=(const SessionForm&) = delete;

    // The form, loaded when it is not.
    Form& get() {
        if (!form_) form_ = new Form();
        return *form_;
    }
    bool loaded() const { return form_ != nullptr; }
    // Destroys the form; the next get() loads a new one.
    void unload() { delete std::exchange(form_, nullptr); }

private:
    Form* form_ = nullptr;
};

static_assert(std::is_trivially_destructible_v<SessionForm<int>>, "a form holder must have nothing to destroy at exit");

} // namespace qdx
