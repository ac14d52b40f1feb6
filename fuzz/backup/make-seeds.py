#!/usr/bin/env python3
"""Fills fuzz/corpus-kep/ with parameter files of every value type and layout:
    fuzz/backup/make-seeds.py && fuzz-build/fuzz/backup/fuzz_parameter_file fuzz/corpus-kep"""
import os
import struct


def ansi(text):
    data = text.encode('cp1252')
    return b'\x06' + bytes([len(data)]) + data


def long_ansi(text):
    data = text.encode('cp1252')
    return b'\x0c' + struct.pack('<i', len(data)) + data


def wide(text):
    data = text.encode('utf-16-le')
    return b'\x12' + struct.pack('<i', len(data) // 2) + data


def utf8(text):
    data = text.encode('utf-8')
    return b'\x14' + struct.pack('<i', len(data)) + data


def integer(number):
    if -128 <= number <= 127:
        return b'\x02' + struct.pack('<b', number)
    if -32768 <= number <= 32767:
        return b'\x03' + struct.pack('<h', number)
    return b'\x04' + struct.pack('<i', number)


def boolean(value):
    return b'\x09' if value else b'\x08'


def layout(version='2.0.0.0', run_count=3, password=wide(''), quick_name=wide(''), selections=()):
    data = ansi(version) + ansi('Kel') + ansi('2.1.0.25') + ansi('Outlook')
    if run_count is not None:
        data += integer(run_count)
    data += ansi('Outlook') + utf8('Sicherung %d') + wide('C:\\Daten') + long_ansi('Weekly') + boolean(True)
    data += password
    if quick_name is not None:
        data += quick_name
    data += integer(30) + b''.join(boolean(i % 2 == 0) for i in range(30)) + integer(len(selections))
    for index, category_id, items in selections:
        data += integer(index) + ansi(category_id) + integer(len(items)) + ansi(''.join(i + '\r\n' for i in items))
    return data


SEEDS = {
    'full': layout(run_count=70000, selections=[(3, 'Signatures', ['Work', 'Home']), (7, 'Stationery', [])]),
    'without-quick-name': layout(quick_name=None),
    'before-run-counter': layout(version='1.4.0.0', run_count=None, quick_name=None),
    'clear-password': layout(password=ansi('secret')),
    'password-blob': layout(password=b'\x0a' + struct.pack('<i', 6) + b'SRVDP\x01'),
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'corpus-kep')
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(folder, name + '.kep'), 'wb') as seed:
        seed.write(data)
