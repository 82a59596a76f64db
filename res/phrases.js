// Splits Japanese texts into phrases (文節) with BudouX's Japanese model, for the readme's wrapper
// (wrap-readme.py): a line of Japanese text breaks between phrases, as a Japanese writer breaks it.
//   node phrases.js BUDOUX_DIR < a JSON array of texts > a JSON array of each text's phrases
// The parser and the model are loaded by path: the package's main module would also load its HTML
// processor, which needs packages that the wrapping does not.
'use strict';
const path = require('path');

const budoux = path.resolve(process.argv[2]);
const { Parser } = require(path.join(budoux, 'dist', 'parser.js'));
const { model } = require(path.join(budoux, 'dist', 'data', 'models', 'ja.js'));

const parser = new Parser(model);
const chunks = [];
process.stdin.on('data', (chunk) => chunks.push(chunk));
process.stdin.on('end', () => {
  const texts = JSON.parse(Buffer.concat(chunks).toString('utf8'));
  process.stdout.write(JSON.stringify(texts.map((text) => parser.parse(text))));
});
