// The target that compiles the precompiled Qt headers the other targets
// reuse (see the top CMakeLists.txt); it has no code of its own.
