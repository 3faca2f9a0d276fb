// Every object of one kind alive, for the program's end, which reaches them all: each
// object joins the set as it is made and leaves it as it goes, on any thread. The set is
// never freed: the end may run from exit(), after the statics made later are gone.
//
//   Foo::Foo() { LiveInstances<Foo>::add(this); }
//   Foo::~Foo() { LiveInstances<Foo>::remove(this); }
//   void Foo::end_all() { LiveInstances<Foo>::for_each([](Foo& f) { f.end(); }); }
#pragma once

#include <mutex>
#include <set>

template <class T>
class LiveInstances {
public:
    static void add(T* object) {
        std::lock_guard lock(state().m);
        state().all.insert(object);
    }
    static void remove(T* object) {
        std::lock_guard lock(state().m);
        state().all.erase(object);
    }
    // fn(object) for every object alive, under the set's lock: none goes (nor comes) meanwhile.
    template <class F>
    static void for_each(F&& fn) {
        std::lock_guard lock(state().m);
        for (T* object : state().all) fn(*object);
    }

private:
    struct State {
        std::mutex m;
        std::set<T*> all;
    };
    static State& state() {
        static auto& s = *new State;
        return s;
    }
};
