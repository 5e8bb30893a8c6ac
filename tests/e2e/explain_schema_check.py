#!/usr/bin/env python3
"""Validates a JSON document against a JSON Schema, by the draft the schema names in its
"$schema" (draft 2020-12 when it names none): the user-config schemas of --schema are draft
2020-12, the SARIF 2.1.0 schema is draft-07.

usage: explain_schema_check.py SCHEMA DOCUMENT
Prints the errors as one JSON array of {"path": [...], "validator": ..., "message": ...},
sorted by path; exits 0 when the document is valid, 1 when it is not, 2 when the schema
itself is not a valid schema of its draft or a file cannot be read.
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
        validator_class = jsonschema.validators.validator_for(
            schema, default=jsonschema.Draft202012Validator)
        validator_class.check_schema(schema)
    except (OSError, ValueError, jsonschema.SchemaError) as error:
        print(json.dumps({"error": str(error)}))
        return 2
    validator = validator_class(schema)
    errors = sorted(validator.iter_errors(document), key=lambda e: [str(p) for p in e.absolute_path])
    print(json.dumps([{"path": list(e.absolute_path), "validator": e.validator,
                       "message": e.message} for e in errors]))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
