#!/usr/bin/env node
// Checks SARIF logs: against the SARIF 2.1.0 JSON schema (the one the SARIF
// multitool ships), then with the multitool's own validation rules, whose
// errors fail the check too. Usage: check-sarif.js LOG...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const Ajv2020 = require('ajv/dist/2020');
const addFormats = require('ajv-formats');

const multitoolFolder = path.dirname(require.resolve('@microsoft/sarif-multitool-linux/package.json'));
const schema = JSON.parse(fs.readFileSync(path.join(multitoolFolder, 'sarif-2.1.0.json'), 'utf8'));
const ajv = new Ajv2020({allErrors: true, strict: false});
addFormats(ajv);
const validate = ajv.compile(schema);

let failed = false;
for (const log of process.argv.slice(2)) {
  if (!validate(JSON.parse(fs.readFileSync(log, 'utf8')))) {
    failed = true;
    for (const error of validate.errors) {
      console.log(`${log}: ${error.instancePath || '/'} ${error.message}`);
    }
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'sarif-check-'));
  const run = spawnSync(path.join(multitoolFolder, 'Sarif.Multitool'),
                        ['validate', log, '--output', path.join(scratch, 'validation.sarif')],
                        {encoding: 'utf8', env: {...process.env, DOTNET_SYSTEM_GLOBALIZATION_INVARIANT: '1'}});
  fs.rmSync(scratch, {recursive: true, force: true});
  const errors = (run.stdout + run.stderr).split('\n').filter((line) => /: error /.test(line));
  if (run.status !== 0 || errors.length > 0) {
    failed = true;
    console.log(`${log}: the SARIF multitool ${run.status !== 0 ? 'failed (status ' + run.status + ')' : 'found errors'}`);
    for (const line of errors) {
      console.log(line);
    }
    if (run.error) {
      console.log(String(run.error));
    }
  }
}
process.exit(failed ? 1 : 0);
