// Allows one live instance of a class at a time: class Application : public Singleton<Application>.
// A second construction while one lives ends the process; construction after destruction is fine.
#pragma once

// Ends the process: a second instance of a singleton class was made.
[[noreturn]] void singleton_already_instantiated();

template<typename T>
class Singleton {
public:
    // The one live T, or null.
    static T* instance() { return static_cast<T*>(s_instance); }

    Singleton(Singleton const&) = delete;
    Singleton& operator=(Singleton const&) = delete;

protected:
    Singleton()
    {
        if (s_instance)
            singleton_already_instantiated();
        s_instance = this;
    }
    ~Singleton() { s_instance = nullptr; }

private:
    static inline Singleton* s_instance { nullptr };
};
