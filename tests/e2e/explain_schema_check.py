#!/usr/bin/env python3
"""Validates a JSON document against a JSON Schema (draft 2020-12).

usage: explain_schema_check.py SCHEMA DOCUMENT
Prints the errors as one JSON array of {"path": [...], "validator": ..., "message": ...},
sorted by path; exits 0 when the document is valid, 1 when it is not, 2 when the schema
itself is not a valid draft 2020-12 schema or a file cannot be read.
"""
import json
import sys

import jsonschema


def main():
    try:
        with open(sys.argv[1], encoding="utf-8") as f:
            schema = json.load(f)
        with open(sys.argv[2], encoding="utf-8-sig") as f:
            document = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
    except (OSError, ValueError, jsonschema.SchemaError) as error:
        print(json.dumps({"error": str(error)}))
        return 2
    validator = jsonschema.Draft202012Validator(schema)
    errors = sorted(validator.iter_errors(document), key=lambda e: [str(p) for p in e.absolute_path])
    print(json.dumps([{"path": list(e.absolute_path), "validator": e.validator,
                       "message": e.message} for e in errors]))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
