# Stands in for the model tests when no Python 3 interpreter was found; ctest shows them skipped.
message(FATAL_ERROR "Python 3 interpreter not found: test skipped")
