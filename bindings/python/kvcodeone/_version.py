# The package's version: the libraries' own (pyproject.toml reads it from here).
__version__ = "2.24.0"
