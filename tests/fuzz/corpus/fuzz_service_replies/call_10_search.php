
{"isok":1,"msg":"成功","result":{"total":0,"pages":0,"keyname":"648be63fcdfd0c3092a598381847b445","hotels":[]}}