# Benchmarks print figures; they never fail a build.
sorvelin_executables(bench)
