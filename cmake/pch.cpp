// Compiles nothing: its target exists to build a set of precompiled headers (see Sinkhole.cmake).
