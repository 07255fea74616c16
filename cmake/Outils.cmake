# Command-line tools: one executable per file in tools/.
sorvelin_executables(tools)
