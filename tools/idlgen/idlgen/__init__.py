"""Turns remote interface descriptions into C++ interfaces, proxies, dispatches and tables."""
